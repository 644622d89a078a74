# Thin front end over CMake. The two commands of the README:
#   make demo   build everything, then run the demo under Wine
#   make test   build everything, then run the whole suite (one SUMMARY line)
#   make fuzz   build the fuzz targets, run each for FUZZ_SECONDS (default 60),
#               FUZZ_JOBS at a time (default 8); one line per target
# Both install missing Debian packages first (scripts/install-deps.sh).
# Builds: build/win (mingw-w64 i686 cross build: stub, tools, win_tests.exe)
# first, then build/winbuilder (mingw-w64 x86_64 cross build of the builder,
# vorlune-build.exe, and its tests under Wine), then build/native (unit
# tests, builder, end-to-end tests, which use the cross build's programs);
# `make test` adds build/fuzz (the fuzz targets with clang's sanitizers)
# when clang is installed.

JOBS ?= $(shell nproc)
BUILD := $(CURDIR)/build
CMAKE_TYPE ?= Release

.PHONY: all deps configure build test fuzz-build fuzz demo clean

all: build

deps:
	@sh scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=$(CMAKE_TYPE)
	cmake -S . -B $(BUILD)/winbuilder -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=$(CMAKE_TYPE) -DVORLUNE_WIN_BUILD=$(BUILD)/win -DVORLUNE_NATIVE_BUILD=$(BUILD)/native
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=$(CMAKE_TYPE) -DVORLUNE_WIN_BUILD=$(BUILD)/win

# A plain build stops at the first error.
build: configure
	cmake --build $(BUILD)/win -j $(JOBS)
	cmake --build $(BUILD)/winbuilder -j $(JOBS)
	cmake --build $(BUILD)/native -j $(JOBS)

# The test run builds as much as it can: a target that does not compile
# shows up as failed tests in the summary instead of hiding all the others.
test: configure
	@rm -f $(BUILD)/BUILD_FAILED-*
	@cmake --build $(BUILD)/win -j $(JOBS) -- -k || \
	  echo "build of build/win failed" > $(BUILD)/BUILD_FAILED-win
	@cmake --build $(BUILD)/winbuilder -j $(JOBS) -- -k || \
	  echo "build of build/winbuilder failed" > $(BUILD)/BUILD_FAILED-winbuilder
	@cmake --build $(BUILD)/native -j $(JOBS) -- -k || \
	  echo "build of build/native failed" > $(BUILD)/BUILD_FAILED-native
	@$(MAKE) --no-print-directory fuzz-build
	@JOBS=$(JOBS) VORLUNE_BUILD=$(BUILD) sh scripts/run-tests.sh

# The third build: the fuzz targets under the sanitizers (build/fuzz, clang
# only). Without clang it is left out; a failure is counted, never fatal.
fuzz-build:
	@if command -v clang++ >/dev/null 2>&1; then \
	  { CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DVORLUNE_FUZZ=ON \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null && \
	    cmake --build $(BUILD)/fuzz --target fuzz_targets -j $(JOBS) -- -k; } || \
	  echo "build of build/fuzz failed" > $(BUILD)/BUILD_FAILED-fuzz; \
	else echo "clang++ not found: fuzz targets not built"; fi

# Longer fuzzing than the suite's short runs: every target from the shipped
# corpus for FUZZ_SECONDS, in build/fuzz-runs (scripts/fuzz-all.sh).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 8
fuzz: fuzz-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_TARGETS="$(FUZZ_TARGETS)" VORLUNE_BUILD=$(BUILD) \
	  sh scripts/fuzz-all.sh

demo: build
	@sh scripts/demo.sh

clean:
	rm -rf $(BUILD)
