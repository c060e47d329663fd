# The answer board's front door: `make run` to play the show in data/,
# `make test` to run every test. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
# Extra CMake settings, e.g. CMAKE_ARGS=-DTERVIKAL_SANITIZE=ON
CMAKE_ARGS ?=
BUILDDIR = $(abspath $(BUILD))

.PHONY: all setup configure build run test bench clean

all: build

setup:
	@bash tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game is built for a show, so a half-written test never stops one.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tervikal
	@if [ -z "$$DISPLAY" ]; then \
	  echo "make run needs a display: no DISPLAY is set, so there is nowhere to open the show's window." >&2; \
	  exit 1; \
	fi
	@cd data && "$(BUILDDIR)/tervikal"; status=$$?; \
	if [ $$status -ne 0 ]; then \
	  if [ -f error.txt ]; then echo "The show stopped: $$(cat error.txt)" >&2; \
	  else echo "The show could not start (status $$status): check that data/ holds every file and that a display and a sound device are there." >&2; fi; \
	  exit $$status; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

# A Debian package for hosts: apt install ./build/tervikal_*.deb
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
