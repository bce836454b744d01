# Every target does its own set-up, so each works on a fresh Debian 12 machine.
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps release run test bench clean

deps:
	@bash deps/install.sh

release: deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=ON
	cmake --build build/release -j $(JOBS)

# run opens the client's main menu over the sample levels; ARGS=-dedicated
# starts a dedicated server on them instead.
run: release
	./build/release/vantrel -leveldir $(CURDIR)/resources/levels -master IP:127.0.0.1:25955 $(ARGS)

test: deps
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	  -DVANTREL_SANITIZE=ON -DVANTREL_WERROR=ON -DVANTREL_BENCH=ON -DVANTREL_FUZZ_JOBS=$(JOBS)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: release
	@for b in build/release/bench/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf build
