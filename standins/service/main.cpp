// mervo-standin-service <port, 0 for any> <data folder>: serves on 127.0.0.1 until it is interrupted.
// mervo-standin-service --control <port, 0 for any>: serves stand-ins to other processes (control.h) until it ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "control.h"
#include "service.h"

namespace {

volatile std::sig_atomic_t stopping = 0;

void on_signal(int) { stopping = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <port, 0 for any> <data folder> | --control <port, 0 for any>\n", argv[0]);
        return 2;
    }
    if (std::string(argv[1]) == "--control") {
        const std::string address =
            mervo::standin::control_listen(static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 10)));
        if (address.empty()) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", argv[2]);
            return 1;
        }
        std::printf("%s\n", address.c_str());
        std::fflush(stdout);
        mervo::standin::control_serve();
    }
    mervo::standin::Service service(argv[2]);
    if (!service.start(static_cast<uint16_t>(std::strtoul(argv[1], nullptr, 10)))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", service.url().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    sigset_t none;
    sigemptyset(&none);
    while (!stopping) sigsuspend(&none);
    return 0;
}
