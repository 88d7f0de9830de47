/*
 * Gives each new object the next id from one atomic counter, whichever constructor or thread makes
 * it.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::int64_t> g_nextInstanceId{1};
}

Object::Object() : instanceId_(g_nextInstanceId.fetch_add(1)) {}
Object::Object(std::string name) : instanceId_(g_nextInstanceId.fetch_add(1)), name_(std::move(name)) {}

}  // namespace engine
