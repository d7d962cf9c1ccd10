// relvo-sim-module: a simulated Relvo module on a pseudo-terminal for demos and end-to-end tests. Prints the
// port path on its first output line, then serves until it is killed (SIGTERM or SIGINT end it cleanly).
#include <csignal>
#include <cstdio>

#include "support/sim_module.hpp"

int main() {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);  // before the peer thread starts, so it inherits the mask

    relvo::test_support::SimModule module;
    std::printf("%s\n", module.port_path().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stop_signals, &received);
    return 0;
}
