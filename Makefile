# Thin front for CMake: `make` builds the programs into build/bin, `make run`
# starts the main menu, `make test` runs every test twice (plain build, then
# the AddressSanitizer + UndefinedBehaviorSanitizer build).
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all run test test-plain test-asan install bench clean

all:
	@test -f build/CMakeCache.txt || cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: all
	./build/bin/rezirir

test: test-plain test-asan

test-plain: all
	cd build && ctest --output-on-failure -j $(JOBS)

test-asan:
	@test -f build-asan/CMakeCache.txt || cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKZ_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

install: all
	cmake --install build --prefix $(PREFIX)

bench: all
	@if [ -x build/bin/kz_bench ]; then ./build/bin/kz_bench; else echo "no benchmark built"; fi
	@if [ -x build/bin/grid2013_bench ]; then ./build/bin/grid2013_bench; fi

clean:
	rm -rf build build-asan
