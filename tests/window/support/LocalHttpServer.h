#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port), run by the test's own
// event loop: each path answers as its route says, including the ways a
// server goes wrong (an error status, no length, a body cut short, a body
// paced slowly, a server that goes silent). Every connection is closed after
// its answer; paths without a route answer 404.
#include <QTcpServer>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sky::test {

struct HttpRoute {
  int Status = 200;
  std::string Reason = "OK";
  std::string Body{};
  bool AnnounceLength = true;
  std::int64_t AnnouncedLength = -1;  // -1: the body's own size
  std::vector<std::pair<std::string, std::string>> Headers{};
  bool NoAnswer = false;                      // reads the request and never answers
  std::size_t ChunkBytes = 0;                 // 0: the body in one piece
  int ChunkIntervalMs = 0;                    // pause before each further piece
  std::size_t SendBytes = std::string::npos;  // body bytes sent before the end
  bool StallAtEnd = false;                    // then stay connected and silent instead of closing
};

// What happened to one request.
struct ServedRequest {
  std::string Method, Path, Head;  // Head: the request line and headers as received
  std::size_t BytesSent = 0;       // body bytes written
  bool Completed = false;          // the server sent all it meant to send
  bool ClientLeft = false;         // the client closed the connection
};

class LocalHttpServer {
 public:
  LocalHttpServer();  // throws std::runtime_error when it cannot listen
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  quint16 Port() const { return server_.serverPort(); }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;
  void Serve(const std::string& path, HttpRoute route);

  // The requests received for the path, oldest first.
  std::vector<ServedRequest> Requests(const std::string& path) const;
  int RequestCount(const std::string& path) const;

  // An http address on 127.0.0.1 where nothing listens (a port just freed).
  static std::string RefusingUrl(const std::string& path);

 private:
  void Accept();

  QTcpServer server_;
  std::map<std::string, HttpRoute> routes_;
  std::vector<std::shared_ptr<ServedRequest>> served_;
};

}  // namespace sky::test
