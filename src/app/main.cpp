// The product program's entry point.
#include "app/run.hpp"

int main() {
    relvo::app::run();
}
