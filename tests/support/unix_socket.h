#pragma once

// Stream sockets of the local domain, named by their file's path.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

namespace tisk::test {

// The address of the socket file at `path`, cut to the length an address holds.
inline sockaddr_un UnixAddress(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return addr;
}

inline bool BindUnix(int fd, const std::string& path) {
    const sockaddr_un addr = UnixAddress(path);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

inline bool ConnectUnix(int fd, const std::string& path) {
    const sockaddr_un addr = UnixAddress(path);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

}  // namespace tisk::test
