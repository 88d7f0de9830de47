// The file server of the download benchmarks, in a process of its own so that its memory is
// not counted with the client's: serves the files of a folder under /res/ on 127.0.0.1 and
// prints its port on the first line of its output.
//   bench_download_server DIR

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_download_server DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  httplib::Server server;
  server.Get(R"(/res/(.+))", [&](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    if (name.find("..") != std::string::npos) {
      response.status = 404;
      return;
    }
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) {
      response.status = 404;
      return;
    }
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    response.set_content(std::move(body), "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    std::fprintf(stderr, "bench_download_server: cannot listen\n");
    return 1;
  }
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
