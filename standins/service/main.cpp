// mervo-standin-service <port, 0 for any> <data folder>: serves on 127.0.0.1 until it is interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "service.h"

namespace {

volatile std::sig_atomic_t stopping = 0;

void on_signal(int) { stopping = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <port, 0 for any> <data folder>\n", argv[0]);
        return 2;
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
