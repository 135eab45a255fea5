# The two commands of the README: `make run` and `make test`. Each installs
# the Debian packages it needs (scripts/setup.sh), configures and builds.
.PHONY: run test build build-sanitize setup bench deb test-long clean

setup:
	@bash scripts/setup.sh

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default

build-sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize

run: build
	@./build/vord

test: build build-sanitize
	ctest --preset default
	ctest --preset sanitize

test-long: build-sanitize
	ctest --preset long

bench: build
	@bash bench/run.sh

deb: build
	@cd build && cpack -G DEB

clean:
	rm -rf build build-sanitize build-asan
