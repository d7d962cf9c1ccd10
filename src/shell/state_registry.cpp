#include "shell/state_registry.hpp"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

namespace relvo::shell {

void StateRegistry::fail_duplicate(const char* mangled_type_name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled_type_name, nullptr, nullptr, &status);
    const char* shown = (status == 0 && demangled != nullptr) ? demangled : mangled_type_name;
    std::fprintf(stderr, "state for type %s is already managed\n", shown);
    std::fflush(stderr);
    std::free(demangled);
    std::exit(101);  // the program's one status for a fatal error (app/startup.hpp says why)
}

}  // namespace relvo::shell
