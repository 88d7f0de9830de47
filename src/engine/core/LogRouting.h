#pragma once
// Which log engine::log() returns; the engine sets itself as current while it lives.

namespace engine {
class Log;
void setCurrentLog(Log* log);
}  // namespace engine
