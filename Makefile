# The two commands of the README: `make run` and `make test`. Each installs
# the Debian packages it needs (scripts/setup.sh), configures and builds.
.PHONY: run test build build-sanitize build-release web setup bench deb test-long clean

setup:
	@bash scripts/setup.sh

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default

build-sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize

# gcc at -O3, as packagers and users build: the programs and the unit tests.
build-release: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release

# The web page in build-web/web/; it takes the font and the tables from the
# default build.
web: build
	@cmake --preset web >/dev/null
	@cmake --build --preset web

run: build
	@./build/vord

test: build build-sanitize build-release web
	ctest --preset default
	ctest --preset sanitize
	ctest --preset release
	ctest --preset web

test-long: build-sanitize
	ctest --preset long

bench: build
	@bash bench/run.sh

deb: web
	@bash scripts/build-deb.sh

clean:
	rm -rf build build-sanitize build-asan build-release build-deb build-web
