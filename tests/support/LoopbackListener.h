// A TCP socket listening on 127.0.0.1, on a port the system picks, for tests that prove that
// nothing connects. A thread of its own accepts and at once closes every connection, counting
// it, so that a parser that does connect fails fast instead of waiting for an answer.
// Connections() may be called from any thread; the listener stops when it is destroyed.
#ifndef KOLV_TEST_LOOPBACK_LISTENER_H
#define KOLV_TEST_LOOPBACK_LISTENER_H

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kolv_test {

class LoopbackListener {
 public:
  LoopbackListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Length length = sizeof address;
    if (!sockets_.ready || socket_ == kNoSocket ||
        bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(socket_, 8) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (socket_ != kNoSocket) {
        Close(socket_);
      }
      throw std::runtime_error("cannot listen on the loopback interface");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~LoopbackListener() {
    stop_ = true;
    acceptor_.join();
    Close(socket_);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::string Url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + file;
  }
  // Connects to the listener once and closes the connection, as the control that a connection
  // is counted. False when the connection could not be made.
  bool ConnectOnce() const {
    const Socket client = socket(AF_INET, SOCK_STREAM, 0);
    if (client == kNoSocket) {
      return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port_));
    const bool connected =
        connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    Close(client);
    return connected;
  }
  // Connections so far, after a short wait for one still on its way (a connection made during
  // a synchronous call is already queued when the call returns).
  int Connections() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return connections_;
  }

 private:
#if defined(_WIN32)
  using Socket = SOCKET;
  using Length = int;
  static constexpr Socket kNoSocket = INVALID_SOCKET;
  static void Close(Socket socket) {
    closesocket(socket);
  }
  static int Poll(pollfd* entry) {
    return WSAPoll(entry, 1, 50);
  }
  // WinSock must be started before the first socket is made, and stopped after the last.
  struct Sockets {
    Sockets() {
      WSADATA data;
      ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Sockets() {
      if (ready) {
        WSACleanup();
      }
    }
    bool ready = false;
  };
#else
  using Socket = int;
  using Length = socklen_t;
  static constexpr Socket kNoSocket = -1;
  static void Close(Socket socket) {
    close(socket);
  }
  static int Poll(pollfd* entry) {
    return poll(entry, 1, 50);
  }
  struct Sockets {
    bool ready = true;
  };
#endif

  void Accept() {
    while (!stop_) {
      pollfd entry{socket_, POLLIN, 0};
      if (Poll(&entry) > 0) {
        const Socket connection = accept(socket_, nullptr, nullptr);
        if (connection != kNoSocket) {
          ++connections_;
          Close(connection);
        }
      }
    }
  }

  Sockets sockets_;  // declared first: started before the socket, stopped after it
  Socket socket_ = socket(AF_INET, SOCK_STREAM, 0);
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
};

}  // namespace kolv_test

#endif
