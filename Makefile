# The two commands of the README: `make run` and `make test`. Each installs
# the Debian packages it needs (scripts/setup.sh), configures and builds:
# `make run` only the programs and their tables, `make test` everything,
# the Debian package included.
.PHONY: run test check build build-programs build-sanitize build-release build-web-tools web \
	web-tests setup setup-run bench deb test-long clean

setup-run:
	@bash scripts/setup.sh run

setup:
	@bash scripts/setup.sh test

# The programs and the tables. A fresh tree is configured without the tests
# and benchmarks (whose libraries only `make test` installs); a tree that
# has them keeps them.
build-programs: setup-run
	@if [ -f build/CMakeCache.txt ]; then cmake --preset default >/dev/null; \
	else cmake --preset default -DVORD_TESTS=OFF -DVORD_BENCH=OFF >/dev/null; fi
	@cmake --build --preset default --target vord vord-window vord-batch vord-report

build: setup
	@cmake --preset default -DVORD_TESTS=ON -DVORD_BENCH=ON >/dev/null
	@cmake --build --preset default

build-sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize

# gcc at -O3, as packagers and users build: the programs and the unit tests.
build-release: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release

# The font source and the tables the web page takes from the default build:
# the font converter and the table generator, nothing else. A fresh tree is
# configured without the tests and benchmarks, as for `make run`.
build-web-tools: setup
	@if [ -f build/CMakeCache.txt ]; then cmake --preset default >/dev/null; \
	else cmake --preset default -DVORD_TESTS=OFF -DVORD_BENCH=OFF >/dev/null; fi
	@cmake --build --preset default --target vord_font vord_tables

# The web page in build-web/web/ and nothing else; `make test` builds its tests.
web: build-web-tools
	@cmake --preset web >/dev/null
	@cmake --build --preset web --target vord-web

# The web page's tests (em++ builds of the unit suites, the monkey, the
# number forms), which compare with the default build's programs.
web-tests: build web
	@cmake --build --preset web

run: build-programs
	@./build/vord

# The package is checked once, by `make deb` (the package as Debian builds
# it): the default test preset leaves out the check of the build tree's
# package (label "package"; `ctest --test-dir build -L package` runs it).
test: build build-sanitize build-release web-tests deb
	ctest --preset default
	ctest --preset sanitize
	ctest --preset release
	ctest --preset web

# The contributors' fast loop: the default build and its unit tests, in well
# under a minute once built.
check: build
	ctest --preset check

test-long: build-sanitize
	ctest --preset long

bench: build
	@bash bench/run.sh

# The Debian package in build-deb/, with the web page, checked as installed
# into a scratch root (lintian, and every program run from there).
deb: web
	@bash scripts/build-deb.sh

clean:
	rm -rf build build-sanitize build-release build-deb build-web
