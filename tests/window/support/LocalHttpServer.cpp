/*
 * A loopback HTTP server for tests: Serve maps a path to an HttpRoute, and each accepted socket
 * gets a shared Connection. The Connection collects bytes until the blank line that ends the head,
 * takes the method and path from the request line, and records them in a ServedRequest kept in
 * served_. It then answers from the route or with a 404. The body goes out whole or in ChunkBytes
 * pieces driven by a QTimer. Finish marks completion and closes unless the route stalls. Requests
 * returns copies, so later updates to a record are not seen in them.
 */
#include "support/LocalHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace sky::test {

namespace {

// One connection: reads the request, then answers as the route says.
struct Connection {
  // The socket emits its last signals from its base class destructor, where
  // it is a QAbstractSocket no longer a QTcpSocket: hold it as the former.
  QPointer<QAbstractSocket> Socket;
  // Everything read so far; the head is parsed once its blank line has arrived.
  std::string Received;
  bool Answering = false;
  // Set just before the server disconnects, so the disconnected handler does not mark ClientLeft.
  bool ServerClosing = false;
  HttpRoute Route;
  // The next body byte to send, and the stopping point, min(SendBytes, body size), or 0 for HEAD.
  std::size_t Offset = 0, End = 0;
  std::shared_ptr<ServedRequest> Record;
};

void Finish(const std::shared_ptr<Connection>& c) {
  c->Record->Completed = true;
  // StallAtEnd keeps the connection open after the last byte. A null QPointer means the socket is
  // already gone.
  if (c->Route.StallAtEnd || c->Socket == nullptr) return;
  c->ServerClosing = true;
  c->Socket->disconnectFromHost();
}

// Writes the next piece of the body; true when more is to come.
bool SendPiece(const std::shared_ptr<Connection>& c) {
  if (c->Socket == nullptr || c->Socket->state() != QAbstractSocket::ConnectedState) return false;
  // ChunkBytes 0 sends the rest at once. For example End 10, Offset 4 and ChunkBytes 4 send 4
  // bytes now and the last 2 on the next call.
  const std::size_t size = c->Route.ChunkBytes == 0
                               ? c->End - c->Offset
                               : std::min(c->Route.ChunkBytes, c->End - c->Offset);
  if (size > 0) {
    c->Socket->write(c->Route.Body.data() + c->Offset, qint64(size));
    c->Offset += size;
    c->Record->BytesSent = c->Offset;
  }
  // When End is 0, the first call sends nothing and goes straight to Finish.
  if (c->Offset < c->End) return true;
  Finish(c);
  return false;
}

void Answer(const std::shared_ptr<Connection>& c) {
  const HttpRoute& r = c->Route;
  std::string head = "HTTP/1.1 " + std::to_string(r.Status) + " " + r.Reason + "\r\n";
  if (r.AnnounceLength) {
    // A non-negative AnnouncedLength overrides the real body size, so the header may promise more
    // or fewer bytes than End lets out.
    const std::int64_t length =
        r.AnnouncedLength >= 0 ? r.AnnouncedLength : std::int64_t(r.Body.size());
    head += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  for (const auto& [name, value] : r.Headers) head += name + ": " + value + "\r\n";
  head += "Connection: close\r\n\r\n";
  c->Socket->write(head.data(), qint64(head.size()));
  c->End = std::min(r.SendBytes, r.Body.size());
  if (c->Record->Method == "HEAD") c->End = 0;
  // Returns when everything went out in the first piece or there are no chunks. Otherwise a timer
  // sends the rest.
  if (!SendPiece(c) || r.ChunkBytes == 0) return;
  // The timer is a child of the socket, so it is deleted with it. The lambda's copy of c keeps the
  // Connection alive until then.
  auto* timer = new QTimer(c->Socket);
  timer->setInterval(r.ChunkIntervalMs);
  QObject::connect(timer, &QTimer::timeout, timer, [c, timer] {
    if (!SendPiece(c)) timer->stop();
  });
  timer->start();
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  // Port 0 lets the system choose a free port.
  if (!server_.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("the test HTTP server cannot listen: " +
                             server_.errorString().toStdString());
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
}

LocalHttpServer::~LocalHttpServer() { server_.close(); }

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

void LocalHttpServer::Serve(const std::string& path, HttpRoute route) {
  // Replaces any route already set for the path. It applies to requests whose head arrives after
  // this call.
  routes_[path] = std::move(route);
}

std::vector<ServedRequest> LocalHttpServer::Requests(const std::string& path) const {
  std::vector<ServedRequest> result;
  for (const auto& r : served_)
    if (r->Path == path) result.push_back(*r);
  return result;
}

int LocalHttpServer::RequestCount(const std::string& path) const {
  return int(Requests(path).size());
}

std::string LocalHttpServer::RefusingUrl(const std::string& path) {
  // Listens just long enough to learn a free port, then closes, so connecting to the returned URL
  // finds no listener.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("no free port on 127.0.0.1");
  const quint16 port = probe.serverPort();
  probe.close();
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

void LocalHttpServer::Accept() {
  // Drains every pending connection, since one newConnection signal may stand for several.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto c = std::make_shared<Connection>();
    c->Socket = socket;
    c->Record = std::make_shared<ServedRequest>();
    served_.push_back(c->Record);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [c] {
      if (!c->ServerClosing) c->Record->ClientLeft = true;
      if (c->Socket != nullptr) c->Socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] {
      if (c->Socket == nullptr) return;
      c->Received += c->Socket->readAll().toStdString();
      // Once an answer has started, further bytes are stored but not parsed again.
      if (c->Answering) return;
      const std::size_t end = c->Received.find("\r\n\r\n");
      if (end == std::string::npos) return;
      c->Answering = true;
      c->Record->Head = c->Received.substr(0, end);
      // For "GET /a HTTP/1.1", sp1 is 3 and sp2 is 6, so the path is substr(4, 2), "/a". A line
      // with no space gives the empty path.
      const std::string line = c->Record->Head.substr(0, c->Record->Head.find("\r\n"));
      const std::size_t sp1 = line.find(' ');
      const std::size_t sp2 = line.find(' ', sp1 + 1);
      c->Record->Method = line.substr(0, sp1);
      c->Record->Path = sp1 == std::string::npos ? "" : line.substr(sp1 + 1, sp2 - sp1 - 1);
      const auto route = routes_.find(c->Record->Path);
      if (route == routes_.end()) {
        c->Route.Status = 404;
        c->Route.Reason = "Not Found";
        c->Route.Body = "<html><body>Not Found</body></html>";
      } else {
        c->Route = route->second;
      }
      // NoAnswer holds the connection open and sends nothing.
      if (!c->Route.NoAnswer) Answer(c);
    });
  }
}

}  // namespace sky::test
