# Front door of the project. `make run` and `make test` are all a fresh Debian/Ubuntu machine needs.
BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
FUZZ_DIR   ?= build-fuzz
TSAN_DIR   ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
ifeq ($(CI),true)
WERROR := -DRELVO_WERROR=ON
else
WERROR :=
endif
CTEST_FLAGS := --output-on-failure -j $(JOBS) --timeout 300

.PHONY: deps configure build run demo test test-fast test-asan test-tsan fuzz fuzz-run package clean lint format help
# The layout in .clang-format is clang-format 14's (Debian 12); other versions lay out some lines differently.
CLANG_FORMAT ?= $(shell command -v clang-format-14 || echo clang-format)
# Our C++ and C; generated code lives in the build folders, installed code under ui/node_modules.
FORMAT_SOURCES = $(shell find src tests bench tools -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) | sort)

deps:
	@./scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@./$(BUILD_DIR)/relvo-config

demo: build
	@./scripts/demo.sh $(BUILD_DIR)

# Fast unit tests only (seconds).
test-fast: build
	@ctest --test-dir $(BUILD_DIR) -L fast $(CTEST_FLAGS)

# The C++ tests again under AddressSanitizer and UndefinedBehaviorSanitizer (no UI, no window).
test-asan: deps
	@cmake -S . -B $(ASAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DRELVO_SANITIZE=ON \
	  -DRELVO_BUILD_UI=OFF -DRELVO_BUILD_PROGRAM=OFF $(WERROR) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) $(CTEST_FLAGS)

test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DRELVO_TSAN=ON \
	  -DRELVO_BUILD_UI=OFF -DRELVO_BUILD_PROGRAM=OFF $(WERROR) >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	@TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_DIR) -L slow $(CTEST_FLAGS)

# libFuzzer targets of the pure readers (clang).
fuzz: deps
	@./scripts/fuzz.sh build $(FUZZ_DIR)

fuzz-run: deps
	@./scripts/fuzz.sh run $(FUZZ_DIR)

# The layout and the rules of the front end and of the Node scripts (tests/e2e, bench): clang-format, Prettier,
# ESLint, svelte-check. Changes nothing.
lint: deps
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_SOURCES)
	@./tools/npm_step.sh ci ui
	@./tools/npm_step.sh lint ui

# Lays out the same files as lint checks (clang-format; Prettier over ui/, tests/e2e and bench), in place.
format: deps
	@$(CLANG_FORMAT) -i $(FORMAT_SOURCES)
	@./tools/npm_step.sh ci ui
	@./tools/npm_step.sh format ui

# Everything: lint, the sanitizer builds (every C++ test under ASan and UBSan; the slow ones, which run the serial
# link, the upload and the dialogs on real threads, under TSan), short fuzz runs, then every test of the main
# build (C++, UI, end to end).
# The last lines printed are CTest's own summary.
test: lint build
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory fuzz-run
	@ctest --test-dir $(BUILD_DIR) $(CTEST_FLAGS)

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(TSAN_DIR)

help:
	@echo 'make run        install what is missing, build, start the program'
	@echo 'make test       lint, then every test: sanitizer builds, fuzzing, C++, UI, end to end'
	@echo 'make deps       install the Debian packages that building and testing need'
	@echo 'make configure  deps, then configure build/ (CMake, Ninja)'
	@echo 'make build      configure, then build the program, its tests and the UI'
	@echo 'make test-fast  the fast unit tests only (seconds)'
	@echo 'make test-asan  the C++ tests under AddressSanitizer and UBSan, in build-asan/'
	@echo 'make test-tsan  the slow C++ tests under ThreadSanitizer, in build-tsan/'
	@echo 'make fuzz       build the libFuzzer targets of the pure readers, in build-fuzz/'
	@echo 'make fuzz-run   short runs of each fuzz target'
	@echo 'make lint       check the layout (clang-format, Prettier) and the rules (ESLint, svelte-check)'
	@echo 'make format     lay out the C++, the UI and the Node scripts in place (clang-format, Prettier)'
	@echo 'make demo       the test build of the program with a simulated module'
	@echo 'make package    the Debian package (CPack), in build/'
	@echo 'make clean      remove every build folder'
	@echo 'make help       this list'
