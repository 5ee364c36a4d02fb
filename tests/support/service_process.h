// mervo-standin-service as a process of its own on a free port of 127.0.0.1, until the end of a test: its threads,
// sockets and allocations are not the test's. The test's target defines MERVO_STANDIN_PROGRAM and
// MERVO_STANDIN_CATALOGUE. Under Wine it is a stand-in that the service of this machine serves over its control port,
// which is a process of its own too.
#pragma once

#if defined(_WIN32)
#include <string>

#include "service.h"

namespace support {

class ServiceProcess {
public:
    ServiceProcess() {
        if (service_.start()) port_ = std::to_string(service_.port());
    }

    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Empty when it did not start.
    const std::string& port() const { return port_; }
    std::string url() const { return port_.empty() ? "" : "http://127.0.0.1:" + port_; }

private:
    mervo::standin::Service service_{MERVO_STANDIN_CATALOGUE};
    std::string port_;
};

}  // namespace support
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace support {

class ServiceProcess {
public:
    ServiceProcess() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const char* arguments[] = {MERVO_STANDIN_PROGRAM, "0", MERVO_STANDIN_CATALOGUE, nullptr};
        if (posix_spawn(&pid_, arguments[0], &actions, nullptr, const_cast<char**>(arguments), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        // It prints its address once it listens.
        std::string address;
        for (char next = 0; read(ends[0], &next, 1) == 1 && next != '\n';) address += next;
        close(ends[0]);
        if (address.rfind(':') != std::string::npos) port_ = address.substr(address.rfind(':') + 1);
    }
    ~ServiceProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Empty when it did not start.
    const std::string& port() const { return port_; }
    std::string url() const { return port_.empty() ? "" : "http://127.0.0.1:" + port_; }

private:
    pid_t pid_ = 0;
    std::string port_;
};

}  // namespace support
#endif
