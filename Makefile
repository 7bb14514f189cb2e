# The README's two commands, `make run` and `make test`, prepare a fresh Debian 12
# machine by themselves: dependencies, build, test media. Other targets help development.

JOBS      ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)
DEPS       = scripts/install-deps.sh
FUZZ_SECONDS ?= 300

.PHONY: run test build build-test build-opt tsan bench tables fuzz memcheck configs deps clean

deps:
	@$(DEPS)

# Release build into build/, then start the program (it needs a display: on a machine
# without one, run `xvfb-run -a make run`).
run: deps build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "VigiluxWX needs a display; without one, run: xvfb-run -a make run" >&2; exit 1; \
	fi
	exec build/bin/VigiluxWX

build:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIGILUX_BUILD_BENCH=ON -DVIGILUX_BUILD_TESTS=OFF
	cmake --build build -j $(JOBS)

# Sanitizer build into build-test/ and every test; then the same suite built with the
# program's own optimisation flags and no sanitizers (build-opt/), so that faults that
# only optimised code shows are caught too; last the threaded suites under
# ThreadSanitizer (make tsan). Both suites run on one virtual X server, for the tests of
# windows (label gui).
test: deps build-test build-opt
	scripts/fetch-media.sh
	scripts/with-display.sh sh -c '(cd build-test && ctest --output-on-failure -j $(CTEST_JOBS)) && \
	  (cd build-opt && ctest --output-on-failure -j $(CTEST_JOBS))'
	$(MAKE) --no-print-directory tsan

# Line tables only (-g1): sanitizer reports still name file and line, and the build
# writes a fraction of the debug information.
build-test:
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIGILUX_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
	cmake --build build-test -j $(JOBS)

build-opt:
	cmake -S . -B build-opt -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build-opt -j $(JOBS)

# ThreadSanitizer build into build-tsan/ of only the suites labelled tsan (and what they
# link), then those suites; line tables only, as in build-test.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIGILUX_TSAN=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
	cmake --build build-tsan -j $(JOBS) --target vigilux_tsan_suites
	cd build-tsan && ctest --output-on-failure -j $(CTEST_JOBS) -L tsan

# The optimised suite under valgrind memcheck: uninitialised bytes, bad accesses, leaks.
memcheck: deps build-opt
	scripts/install-deps.sh --memcheck
	scripts/fetch-media.sh
	scripts/with-display.sh scripts/run-memcheck.sh build-opt $(JOBS)

# Speed goals: every benchmark binary, in the Release build. OpenCV comes in for the
# benchmarks that print its detector's figures beside ours; the detection benchmarks
# read the test media.
bench: deps
	scripts/install-deps.sh --bench
	$(MAKE) build
	scripts/fetch-media.sh
	@set -e; for b in build/bin/bench_*; do echo "== $$b"; $$b; done

# The trained face tables regenerated from OpenCV's frontal-face cascade (and the tilted
# family's rows derived again from its trained row 1), and the cluster tables of the face features trained on the fetched test media (data/README.md);
# the result is committed and must come out byte for byte the same. The cluster trainer
# finds its faces with the detector, so it is built after the cascades are rewritten.
tables: deps
	scripts/install-deps.sh --bench
	cmake -S . -B build-tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIGILUX_BUILD_TESTS=OFF -DVIGILUX_BUILD_TOOLS=ON
	cmake --build build-tools -j $(JOBS) --target face_cascades_convert finger_ridge_kernels_generate
	build-tools/bin/face_cascades_convert /usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml \
	  data/face_cascades
	cmake --build build-tools -j $(JOBS) --target train_face_clusters
	scripts/fetch-media.sh
	build-tools/bin/train_face_clusters data/face_clusters
	build-tools/bin/finger_ridge_kernels_generate data/finger_ridge_kernels

# Real fuzzing runs with clang's libFuzzer, FUZZ_SECONDS per target.
fuzz: deps
	scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVIGILUX_FUZZ=ON -DVIGILUX_BUILD_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers.sh build-fuzz/bin $(FUZZ_SECONDS) $(FUZZ_TARGET)

# Every build configuration (compiler x build type x sanitizers), built and tested.
configs: deps
	scripts/install-deps.sh --fuzz
	scripts/with-display.sh scripts/build-configs.sh $(JOBS)

clean:
	rm -rf build build-test build-opt build-tsan build-fuzz build-tools build-cfg-*
