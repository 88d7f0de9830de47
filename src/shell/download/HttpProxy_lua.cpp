// HttpProxy for scripts: a GET and a JSON PUT, each ending in one callback.

#include "engine/lua/Publish.h"
#include "shell/download/HttpProxy.h"

namespace shell {

void publishHttpProxy(engine::lua::Publisher& lua) {
  lua.publish<HttpProxy>("HttpProxy", "The scripts' HTTP helper: GET and JSON PUT with a 5-second time-out.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&HttpProxy::Instance, "The one HTTP helper.")
      .method("Request", &HttpProxy::Request,
              "GETs an http(s) URL; callBack(true, body) or callBack(false, error) in a later frame; callBack may be nil.",
              {"url", "callBack?"})
      .method("Put", &HttpProxy::Put,
              "PUTs a JSON text to an http(s) URL; callBack(true, body) or callBack(false, error); callBack may be nil.",
              {"url", "str", "callBack?"});
}

}  // namespace shell
