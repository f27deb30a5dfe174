# The everyday commands: `make play` starts the game, `make test` runs the whole suite.
JOBS ?= $(shell nproc)
BUILD_RELEASE := build/release
BUILD_ASAN := build/asan
# the suite under clang's address and undefined-behaviour checks, which catch float-to-integer overflow
# where GCC's do not
BUILD_CLANG_SAN := build/clang-sanitize
GAME := $(BUILD_RELEASE)/jellylanes

.PHONY: deps build asan clang-sanitize play test bench fuzz format format-check clean

deps:
	@scripts/install-deps.sh

$(BUILD_RELEASE)/CMakeCache.txt:
	cmake --preset release >/dev/null

$(BUILD_ASAN)/CMakeCache.txt:
	cmake --preset asan >/dev/null

build: deps $(BUILD_RELEASE)/CMakeCache.txt
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

asan: deps $(BUILD_ASAN)/CMakeCache.txt
	cmake --build $(BUILD_ASAN) -j $(JOBS)

$(BUILD_CLANG_SAN)/CMakeCache.txt:
	cmake --preset clang-sanitize >/dev/null

clang-sanitize: deps $(BUILD_CLANG_SAN)/CMakeCache.txt
	cmake --build $(BUILD_CLANG_SAN) -j $(JOBS)

play: build
	@scripts/play.sh $(GAME)

test: build asan clang-sanitize
	cd $(BUILD_RELEASE) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_CLANG_SAN) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/bench.sh $(BUILD_RELEASE)

# Each fuzz harness for FUZZ_SECONDS on its corpus (clang, address and undefined-behaviour checks).
FUZZ_SECONDS ?= 60
FUZZERS := fuzz_scene fuzz_material fuzz_replay fuzz_store fuzz_sound fuzz_image fuzz_font
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target $(FUZZERS)
	@scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming the files, when a source is not as `make format` leaves it.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
