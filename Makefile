# Thin front for CMake and its presets (CMakePresets.json): `make` builds
# the programs (and `kz`) into build/bin, `make run` starts the main menu,
# `make test` builds and runs every test twice (plain build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then each fuzz target
# briefly when clang is there); `make fuzz` runs each fuzz target for
# FUZZ_SECONDS (60 unless set); `make soak` types SOAK_KEYS random keys
# (a million unless set) into each of the five programs; `make release`
# builds the Release preset.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
FUZZ_SECONDS ?= 60
SOAK_KEYS ?= 1000000
SOAK_SEED ?= 1
CLANGXX := $(shell command -v clang++-14 2>/dev/null || command -v clang++ 2>/dev/null)

.DEFAULT_GOAL := all
.PHONY: all run test format-check test-plain test-asan test-fuzz fuzz fuzz-build soak link-order release install uninstall bench clean

# Configures build/ once; the tests are configured when GoogleTest is there.
build/CMakeCache.txt:
	cmake --preset default $(CMAKE_GEN)

all: build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target kz_programs

run: all
	./build/bin/rezirir

test: format-check test-plain test-asan test-fuzz

# The code's layout is the one .clang-format describes; a file that differs
# fails the test run before anything is built.
format-check:
	@if command -v clang-format >/dev/null 2>&1; then \
	  git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null | xargs -r clang-format --dry-run --Werror && echo "format: every file as .clang-format says"; \
	else echo "clang-format not found: format not checked"; fi

test-plain: build/CMakeCache.txt
	@grep -Eq '^KZ_BUILD_TESTS:BOOL=(ON|TRUE|1)$$' build/CMakeCache.txt || cmake build -DKZ_BUILD_TESTS=ON
	cmake --build build -j $(JOBS)
	cd build && ctest --output-on-failure --no-tests=error -j $(JOBS)

test-asan:
	@test -f build-asan/CMakeCache.txt || cmake --preset asan $(CMAKE_GEN)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure --no-tests=error -j $(JOBS)

release:
	@test -f build-release/CMakeCache.txt || cmake --preset release $(CMAKE_GEN)
	cmake --build build-release -j $(JOBS)

# The fuzz targets keep building and run a few seconds each in every test
# run; without clang they are left out, with a note.
test-fuzz:
	@if [ -n "$(CLANGXX)" ]; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=3; \
	else echo "clang++ not found: fuzz targets not built"; fi

fuzz-build:
	@test -n "$(CLANGXX)" || { echo "make fuzz needs clang++"; exit 1; }
	@test -f build-fuzz/CMakeCache.txt || CXX=$(CLANGXX) cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target kz_fuzzers

fuzz: fuzz-build
	./fuzz/run.sh $(FUZZ_SECONDS)

# kz's link order (kz/link-order.txt): the functions typical runs execute,
# from callgrind runs of the built kz; kz is linked again with it.
link-order: build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target kz
	python3 bench/link_order.py build $(CURDIR) kz/link-order.txt
	cmake --build build -j $(JOBS) --target kz kz_trivial

soak: build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target kz_soak
	./build/bin/kz_soak --keys $(SOAK_KEYS) --seed $(SOAK_SEED)

# Installs a release build, stripped: the programs, kz, the man pages, the
# user's guide and the examples. The list of installed files is kept in
# share/kz/install_manifest.txt, each path relative to the prefix, so that
# `make uninstall` removes exactly them from the prefix it is given (a
# prefix copied elsewhere is uninstalled there, and the original stays).
install:
	@test -f build-release/CMakeCache.txt || cmake --preset release $(CMAKE_GEN)
	cmake --build build-release -j $(JOBS) --target kz_programs
	cmake --install build-release --prefix $(PREFIX) --strip
	install -d $(DESTDIR)$(PREFIX)/share/kz
	awk -v p="$(abspath $(DESTDIR)$(PREFIX))/" 'index($$0, p) == 1 { print substr($$0, length(p) + 1) }' \
	  build-release/install_manifest.txt > $(DESTDIR)$(PREFIX)/share/kz/install_manifest.txt

# Only relative paths inside the prefix are removed: a line that is absolute
# or climbs out with ".." (a manifest of an older install) is left alone.
uninstall:
	@test -f $(DESTDIR)$(PREFIX)/share/kz/install_manifest.txt || { echo "no install manifest in $(PREFIX)/share/kz"; exit 1; }
	cd $(DESTDIR)$(PREFIX) && grep -v -e '^/' -e '\.\./' -e '^\.\.$$' share/kz/install_manifest.txt | xargs -r -d '\n' rm -f --
	rm -f $(DESTDIR)$(PREFIX)/share/kz/install_manifest.txt

# The kz before the result model, built once into build-baseline/ from the
# repository's own history, so that the command-line benchmark measures the
# two side by side in the same run.
BASELINE_COMMIT := b579c04
build-baseline/bin/kz:
	rm -rf build-baseline/src && mkdir -p build-baseline/src
	git archive $(BASELINE_COMMIT) | tar -x -C build-baseline/src
	cmake -S build-baseline/src -B build-baseline $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_BUILD_TESTS=OFF
	cmake --build build-baseline -j $(JOBS) --target kz kz-completo

bench: build/CMakeCache.txt build-baseline/bin/kz
	cmake --build build -j $(JOBS)
	@if [ -x build/bin/kz_bench ]; then ./build/bin/kz_bench; else echo "no benchmark built"; fi
	@if [ -x build/bin/network_bench ]; then ./build/bin/network_bench; fi
	@if [ -x build/bin/kz_cortocircuito_bench ]; then ./build/bin/kz_cortocircuito_bench; fi
	@if [ -x build/bin/kz_reports_bench ]; then ./build/bin/kz_reports_bench; fi
	@if [ -x build/bin/kz_cli_bench ]; then KZ_BASELINE=$(CURDIR)/build-baseline/bin/kz ./build/bin/kz_cli_bench; fi
	@if [ -x build/bin/kz_study_report_bench ]; then ./build/bin/kz_study_report_bench; fi
	@if [ -x build/bin/grid2013_bench ]; then ./build/bin/grid2013_bench; fi

clean:
	rm -rf build build-asan build-release build-fuzz build-baseline
