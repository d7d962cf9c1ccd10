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

.PHONY: deps configure build run demo test test-fast test-asan test-tsan fuzz fuzz-run package clean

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

# Everything: sanitizer build, short fuzz runs, then every test of the main build (C++, UI, end to end).
# The last lines printed are CTest's own summary.
test: build
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory fuzz-run
	@ctest --test-dir $(BUILD_DIR) $(CTEST_FLAGS)

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(TSAN_DIR)
