# Thin wrapper over CMake and Ninja.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
FUZZ_TIME ?= 600
PREFIX ?= /usr/local
# CI turns warnings into errors (WERROR=ON); a user's build never fails over one.
WERROR ?= OFF
CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRIM_WERROR=$(WERROR) -DBUILD_TESTING=ON
# The compiler of the native builds: clang++ where it is present, since its build
# of the search runs 1.1 to 1.25 times as fast as GCC's on the same seeded runs;
# g++ otherwise. CXX_COMPILER=g++ (or any other) overrides it.
CXX_COMPILER ?= $(shell command -v clang++ >/dev/null 2>&1 && echo clang++ || echo g++)
# Tests run side by side, one per processor.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE_CONFIGURE = cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DVELDRIM_SANITIZE=ON -DVELDRIM_FUZZ=ON -DVELDRIM_WERROR=$(WERROR)

.PHONY: run test build clean bench compare check fuzz fuzz-run install test-gcc test-clang \
  test-aarch64 test-windows format-check r-library r-check r-install r-bench

# The program and its companion commands, not the tests: they need only a C++
# compiler, CMake and Ninja, which a fresh machine is given first. A build
# directory configured here for the first time leaves the tests out
# (BUILD_TESTING=OFF), so that GoogleTest is not needed; make test turns them on
# in the same directory. One line on standard error says that it is building when
# there is anything to build, and nothing is printed when all is up to date
# (Ninja's dry run says "no work to do"; nothing in the build reads a directory at
# configure time, which would make every dry run re-run CMake). When the build
# fails, its messages are shown on standard error (the whole log stays in the
# build directory).
# veldrim-runs is built beside the program where it is built at all (Linux).
BUILD_TARGETS = veldrim veldrim-report $(if $(filter Linux,$(shell uname -s)),veldrim-runs)
build:
	@bash .ci/install-deps base
	@mkdir -p $(BUILD)
	@[ -f $(BUILD)/build.ninja ] && cmake --build $(BUILD) --target $(BUILD_TARGETS) -- -n 2>/dev/null \
	  | grep -q '^ninja: no work to do' || echo "Building veldrim in $(BUILD)/ ..." >&2
	@{ cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(CXX_COMPILER) \
	  $$([ -f $(BUILD)/CMakeCache.txt ] || echo -DBUILD_TESTING=OFF) \
	  && cmake --build $(BUILD) --target $(BUILD_TARGETS); } >$(BUILD)/build.log 2>&1 \
	  || { cat $(BUILD)/build.log >&2; echo "The build failed (log: $(BUILD)/build.log)." >&2; exit 1; }

# The program, started as from a shell: its output, its exit status and what
# Ctrl-C and Ctrl-\ do are the program's, with no line of make's own. GNU make
# cannot do that alone (it reports a recipe that fails or is interrupted, exits
# with 2, and ends at the first Ctrl-C while the program goes on); for make run it
# loads tools/exit_status.c, built with the C compiler, which says how. The shell
# of the recipe takes Ctrl-C and Ctrl-\ as they pass, and keeps the program's $$?
# for the last step. Without that file (no C compiler yet, another make), the
# status is passed on as make does.
RUN_STATUS = $(BUILD)/run.status
MAKE_EXIT = $(BUILD)/make-exit/exit_status.so
ifeq ($(MAKECMDGOALS),run)
-load $(MAKE_EXIT)
$(MAKE_EXIT): tools/exit_status.c
	@mkdir -p $(@D)
	@cc -shared -fPIC -O1 -o $@ $< 2>/dev/null || true
endif
.PHONY: run-program
run-program: build
	@rm -f $(RUN_STATUS)
	@trap : INT QUIT; ./$(BUILD)/veldrim; echo $$? >$(RUN_STATUS)
run: run-program
	@$(if $(filter $(MAKE_EXIT),$(.LOADED)),$(veldrim-exit $(file <$(RUN_STATUS))),exit $(file <$(RUN_STATUS)))

# A suite's tests run by ctest in the given build directory, then every test
# that ctest skipped named with what it needs (tools/skipped_tests.cmake, from
# ctest's JUnit report, which ctest writes from 3.21 on); ctest's status is kept.
CTEST_REPORT = $$(ctest --help | grep -q -- --output-junit && echo --output-junit tests.xml)
define ctest_suite
rm -f $(1)/tests.xml; ctest --test-dir $(1) --output-on-failure -j $(JOBS) $(CTEST_REPORT); \
  status=$$?; cmake -DREPORT=$(1)/tests.xml -P tools/skipped_tests.cmake; exit $$status
endef

test:
	@bash .ci/install-deps base tests python
	$(CONFIGURE) -B $(BUILD) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER)
	cmake --build $(BUILD)
	$(call ctest_suite,$(BUILD))

# The same suite built with GCC, and with clang (Release), whichever make test takes.
test-gcc:
	@bash .ci/install-deps base tests python
	$(CONFIGURE) -B build-gcc -DCMAKE_CXX_COMPILER=g++
	cmake --build build-gcc
	$(call ctest_suite,build-gcc)

test-clang:
	@bash .ci/install-deps base tests check python
	$(CONFIGURE) -B build-clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-clang
	$(call ctest_suite,build-clang)

# 64-bit ARM Linux: a cross build whose tests run under qemu-user. The ctest
# time limits are scaled for the emulator (VELDRIM_EMULATOR_TIMEOUT_SCALE).
test-aarch64:
	@bash .ci/install-deps base aarch64
	$(CONFIGURE) -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
	cmake --build build-aarch64
	$(call ctest_suite,build-aarch64)

# 64-bit Windows: a MinGW-w64 cross build whose tests run under wine, in a wine
# prefix of its own inside the build directory. Listing each test program's
# tests already runs it under wine, during the build. wine keeps its server's
# folder in TMPDIR, given here inside the build directory too, where nothing that
# clears the shared temporary directory removes it from under a running server;
# the prefix is made alone before wine runs side by side, and its server has
# ended before the step ends (.ci/wine-prefix). A socket's path is limited to 107
# bytes and wine adds some 40 to TMPDIR, so a build directory deeper than 60
# bytes has its wine folder in /tmp, named after it.
WINE_TMP := $(shell d='$(CURDIR)/build-windows/tmp'; [ $$(printf %s "$$d" | wc -c) -le 60 ] && echo "$$d" || \
  echo "/tmp/veldrim-wine-$$(id -u)-$$(printf %s '$(CURDIR)' | cksum | cut -d' ' -f1)")
WINE_ENV = WINEPREFIX=$(CURDIR)/build-windows/wine TMPDIR=$(WINE_TMP) \
  WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
test-windows:
	@bash .ci/install-deps base windows
	$(CONFIGURE) -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
	$(WINE_ENV) bash .ci/wine-prefix start
	$(WINE_ENV) cmake --build build-windows
	rm -f build-windows/tests.xml; \
	  $(WINE_ENV) ctest --test-dir build-windows --output-on-failure -j $(JOBS) $(CTEST_REPORT); \
	  status=$$?; $(WINE_ENV) bash .ci/wine-prefix stop; \
	  cmake -DREPORT=build-windows/tests.xml -P tools/skipped_tests.cmake; exit $$status

# Every tracked C++ file as clang-format would leave it.
format-check:
	@bash .ci/install-deps format
	git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run -Werror
	@echo "formatting: all tracked C++ files as clang-format leaves them"

# One table: the plain and the fast sweep on the target shapes (the plain one
# where it finishes in under a minute), this build against the build before the
# fast sweep moved into a folder of its own (commit b8573dc, BENCH_BEFORE) as
# whole processes side by side at the five shapes, the share of rows the bounds
# reject, the blocks descended without a move per sweep (restart sweeps against
# ordinary ones), every sweep path at full size, restart sweeps against ordinary
# ones (time, moves, time per move) and a restart sweep's time per move split
# into the table update and the finding of the moves, the progress line, and the
# start-up time against an empty program.
# About two and a half minutes (2 min 20 s to 2 min 44 s measured on a shared machine).
#
# The build before is the program of that commit, taken from git into
# build-bench/before-src (once) and built in build-bench/before with the same
# compiler and flags as this one (bench/build_before.sh); where git or the
# commit is missing, or its build fails, the table says that it is not
# available. Both programs run with libfaketime (make designs' package) fixing
# the clock, from which they are seeded.
BENCH_BEFORE ?= b8573dc
BENCH_BEFORE_SRC = build-bench/before-src
BENCH_BEFORE_BUILD = build-bench/before
bench:
	@bash .ci/install-deps base bench designs
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDRIM_BENCH=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER=$(CXX_COMPILER) -DVELDRIM_BENCH_BEFORE_COMMIT=$(BENCH_BEFORE) \
	  -DVELDRIM_BENCH_BEFORE_PROGRAM=$(CURDIR)/$(BENCH_BEFORE_BUILD)/veldrim
	cmake --build build-bench --target veldrim_bench
	@bash bench/build_before.sh $(BENCH_BEFORE) $(BENCH_BEFORE_SRC) $(BENCH_BEFORE_BUILD) $(CXX_COMPILER)
	./build-bench/bench/veldrim_bench

# The Python module against the program, side by side (python/benchmark.py): the
# same seeded searches through veldrim.search and as whole runs of the program,
# both from one build, on make bench's shapes; once built by GCC and once by
# clang (PYTHON_BENCH_COMPILERS), each in a build directory of its own;
# PYTHON_BENCH_ROUNDS rounds of each side (7 by default). About two minutes.
PYTHON_BENCH_COMPILERS ?= g++ clang++
PYTHON_BENCH_ROUNDS ?= 7
.PHONY: bench-python
bench-python:
	@bash .ci/install-deps base check python designs
	@for cxx in $(PYTHON_BENCH_COMPILERS); do \
	  dir=build-bench-python-$$cxx; mkdir -p "$$dir"; \
	  { cmake -S . -B "$$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	    -DVELDRIM_PYTHON=ON -DCMAKE_CXX_COMPILER="$$cxx" \
	    && cmake --build "$$dir" --target veldrim veldrim_python; } >"$$dir/build.log" 2>&1 \
	    || { cat "$$dir/build.log" >&2; exit 1; }; \
	  "$$(cat "$$dir/python/interpreter")" python/benchmark.py "$$dir" $(PYTHON_BENCH_ROUNDS) \
	    || exit 1; echo; \
	done

# A long randomised comparison of the fast sweep with the plain one, by hand.
RUNS ?= 2000
compare:
	$(CONFIGURE) -B $(BUILD) -DCMAKE_CXX_COMPILER=$(CXX_COMPILER)
	cmake --build $(BUILD) --target veldrim_compare
	./$(BUILD)/tests/veldrim_compare $(RUNS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (under clang, which also builds the fuzzers), the library's many searches on
# threads built with ThreadSanitizer, then each fuzzer for about a minute.
check:
	@bash .ci/install-deps base tests check
	$(SANITIZE_CONFIGURE)
	cmake --build $(SANITIZE_BUILD)
	$(call ctest_suite,$(SANITIZE_BUILD))
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_C_COMPILER=clang -DVELDRIM_TSAN=ON -DVELDRIM_WERROR=$(WERROR) -DBUILD_TESTING=ON
	cmake --build $(TSAN_BUILD) --target veldrim_library_many_tests
	ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R '^SearchMany\.'
	@$(MAKE) --no-print-directory fuzz-run FUZZ_TIME=60

# Fuzzing by hand, FUZZ_TIME seconds for each fuzzer (default ten minutes).
fuzz:
	@bash .ci/install-deps base tests check
	$(SANITIZE_CONFIGURE)
	cmake --build $(SANITIZE_BUILD) --target veldrim_dialogue_fuzzer veldrim_engine_fuzzer veldrim_report_fuzzer
	@$(MAKE) --no-print-directory fuzz-run

# The fuzzers: the dialogue over arbitrary input, the fast sweep against the
# plain one over shapes, budgets and seeds, and veldrim-report's reader and check
# over arbitrary saved outputs. Each fuzzer keeps a minimised corpus
# in fuzz-run/NAME/corpus in the sanitized build directory, never in the
# committed fuzz/NAME_corpus. Before the timed run, the inputs the last run found
# (fuzz-run/NAME/new) and the committed ones are merged into it (-merge=1 keeps
# only inputs that add coverage), outside the FUZZ_TIME seconds. The timed run
# replays that corpus before it fuzzes, and libFuzzer counts the replay in its
# time; the merge, which replays every input the corpus keeps and more, is timed,
# and the timed run is given FUZZ_TIME seconds more than that, to fuzz for at
# least FUZZ_TIME seconds whatever the corpus has grown to. Its new inputs go to
# fuzz-run/NAME/new. An input that fails is kept in fuzz-run/NAME/artifacts, and
# the whole logs in fuzz-run/NAME/merge.log and fuzz.log. Only the summary is
# shown unless a run fails.
FUZZERS = dialogue engine report
FUZZ_DIR = $(SANITIZE_BUILD)/fuzz-run
fuzz-run:
	@for name in $(FUZZERS); do \
	  dir=$(FUZZ_DIR)/$$name; fuzzer=$(SANITIZE_BUILD)/fuzz/veldrim_$${name}_fuzzer; \
	  mkdir -p $$dir/corpus $$dir/new $$dir/artifacts; rm -rf $$dir/merged; mkdir $$dir/merged; \
	  start=$$(date +%s); \
	  $$fuzzer -merge=1 -timeout=30 -artifact_prefix=$$dir/artifacts/ \
	    $$dir/merged $$dir/corpus $$dir/new fuzz/$${name}_corpus >$$dir/merge.log 2>&1 \
	    || { tail -n 60 $$dir/merge.log; echo "merging the corpus failed; see $$dir"; exit 1; }; \
	  replay=$$(( $$(date +%s) - start )); \
	  rm -rf $$dir/corpus $$dir/new; mv $$dir/merged $$dir/corpus; mkdir $$dir/new; \
	  echo "fuzzing the $$name for $(FUZZ_TIME) s after replaying its $$(ls $$dir/corpus | wc -l)" \
	    "kept inputs (at most $$replay s)"; \
	  $$fuzzer -max_total_time=$$(( $(FUZZ_TIME) + replay )) -timeout=30 \
	    -print_final_stats=1 -artifact_prefix=$$dir/artifacts/ \
	    $$dir/new $$dir/corpus >$$dir/fuzz.log 2>&1 \
	    || { tail -n 60 $$dir/fuzz.log; echo "fuzzing failed; see $$dir"; exit 1; }; \
	  grep -E '^Done [0-9]+ runs|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
	    $$dir/fuzz.log; \
	done

# The program and veldrim-report with their manual pages under PREFIX (bin/,
# share/man/man1/), with veldrim-runs and its page where it is built, and the
# library (lib/, include/, with its pkg-config and CMake files). make build makes
# only the programs, so the rest of the build directory's targets (the library,
# and the tests where make test has turned them on) are built first.
install: build
	@cmake --build $(BUILD) >$(BUILD)/build.log 2>&1 \
	  || { cat $(BUILD)/build.log >&2; echo "The build failed (log: $(BUILD)/build.log)." >&2; exit 1; }
	cmake --install $(BUILD) --prefix $(PREFIX)

# The packages, without the tests: build-package/veldrim_VERSION_ARCH.deb (cpack
# -G DEB) of everything the install rules install under /usr, the manual pages
# compressed, with the library in libveldrim1_VERSION_ARCH.deb and its
# development files in libveldrim-dev_VERSION_ARCH.deb (under /usr, so that the
# library's folder is Debian's multiarch one), and build-package-windows/veldrim-VERSION-windows-x86_64.zip (cpack
# -G ZIP) of the Windows executables and the README, from the MinGW-w64 build
# (cmake/packaging.cmake). .ci/check-package installs the .deb into a scratch
# root and runs what it installed.
# The Debian package is built with Debian's usual hardening flags, as
# dpkg-buildflags gives them (the stack protector, the C library's checked
# calls, read-only relocations); CMake's Release flags follow them, so that the
# search is still optimised at -O3 (their cost in time: doc/performance.md).
.PHONY: package
package:
	@bash .ci/install-deps base package
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_COMPILER=$(CXX_COMPILER) -DVELDRIM_WERROR=$(WERROR) \
	  -DVELDRIM_PYTHON=OFF \
	  "-DCMAKE_CXX_FLAGS=$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)" \
	  "-DCMAKE_SHARED_LINKER_FLAGS=$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build build-package
	cd build-package && cpack -G DEB
	cmake -S . -B build-package-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake -DVELDRIM_WERROR=$(WERROR)
	cmake --build build-package-windows
	cd build-package-windows && cpack -G ZIP

# The R package (r/), built and checked as R packages are, against the library
# installed into a scratch prefix (build-r/prefix) that its configure finds
# with pkg-config. The library, and the program beside it, are built with g++,
# the compiler R builds packages with, so that the package's search and the
# program's are the same compiler's code: the test of the same designs runs that
# program (VELDRIM_PROGRAM), and make r-bench times the two side by side.
# The package's C++ is compiled with -Wall -Wextra -Wpedantic (and -Werror with
# WERROR=ON) through a Makevars of the check's own, since a package's Makevars
# may not carry such flags. R CMD check looks for dependency cycles in a
# repository's index; it is given an empty one of its own, so that it reaches no
# network. R's own look for bashisms skips scripts that start with #!/bin/sh,
# so checkbashisms reads configure and cleanup first. r-check fails on an ERROR
# or a WARNING of R CMD check; the README explains each NOTE it may give. About
# a minute once the library is built.
R_BUILD = build-r
R_PREFIX = $(CURDIR)/$(R_BUILD)/prefix
R_CHECK_DIR = $(CURDIR)/$(R_BUILD)/check
R_ENV = PKG_CONFIG_PATH=$(R_PREFIX)/lib/pkgconfig
R_CXXFLAGS = -g -O2 -Wall -Wextra -Wpedantic $(if $(filter ON,$(WERROR)),-Werror)
R_CHECK_ENV = $(R_ENV) VELDRIM_PROGRAM=$(CURDIR)/$(R_BUILD)/lib/veldrim \
  R_MAKEVARS_USER=$(R_CHECK_DIR)/Makevars R_PROFILE_USER=$(R_CHECK_DIR)/Rprofile \
  _R_CHECK_CODE_USAGE_WITH_ONLY_BASE_ATTACHED_=TRUE \
  _R_CHECK_ONE_TEST_ELAPSED_TIMEOUT_=600 _R_CHECK_EXAMPLES_ELAPSED_TIMEOUT_=300 \
  _R_CHECK_INSTALL_ELAPSED_TIMEOUT_=300
r-library:
	@bash .ci/install-deps base r
	cmake -S . -B $(R_BUILD)/lib -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER=g++ -DVELDRIM_WERROR=$(WERROR) -DVELDRIM_PYTHON=OFF
	cmake --build $(R_BUILD)/lib
	cmake --install $(R_BUILD)/lib --prefix $(R_PREFIX) >/dev/null

r-check: r-library
	checkbashisms r/configure r/cleanup
	rm -rf $(R_CHECK_DIR)
	mkdir -p $(R_CHECK_DIR)/repository/src/contrib
	: >$(R_CHECK_DIR)/repository/src/contrib/PACKAGES
	echo 'options(repos = c(CRAN = "file://$(R_CHECK_DIR)/repository"))' >$(R_CHECK_DIR)/Rprofile
	echo 'CXX17FLAGS = $(R_CXXFLAGS)' >$(R_CHECK_DIR)/Makevars
	cd $(R_CHECK_DIR) && R CMD build ../../r
	cd $(R_CHECK_DIR) && $(R_CHECK_ENV) R CMD check --no-manual veldrim_*.tar.gz
	@! grep -E '^Status: .*(ERROR|WARNING)' $(R_CHECK_DIR)/veldrim.Rcheck/00check.log

# The package installed into build-r/library, for make r-bench and trying it
# by hand (R_LIBS=build-r/library R).
r-install: r-library
	mkdir -p $(R_BUILD)/library
	$(R_ENV) R CMD INSTALL --no-test-load -l $(R_BUILD)/library r

# One full-size search (75 100 3750, Niter 2000) through R against the program,
# both built by g++, side by side in one run (r/bench/side_by_side.R). About a
# minute.
R_BENCH_RUNS ?= 11
r-bench: r-install
	@bash .ci/install-deps designs
	R_LIBS=$(CURDIR)/$(R_BUILD)/library Rscript r/bench/side_by_side.R $(R_BUILD)/lib/veldrim $(R_BENCH_RUNS)

# Every build directory that a target above makes (.ci/check-make checks it).
BUILD_DIRS = $(BUILD) build-gcc build-clang build-aarch64 build-windows build-bench $(SANITIZE_BUILD) $(TSAN_BUILD) \
  build-package build-package-windows $(LIBRARY_BENCH_BUILDS) $(R_BUILD) \
  $(foreach cxx,$(PYTHON_BENCH_COMPILERS),build-bench-python-$(cxx))
clean:
	rm -rf $(BUILD_DIRS)

# The program on classical balanced incomplete block designs, run as a user runs
# it, with the clock fixed at a few seconds, through veldrim-runs
# (bench/designs.sh): a table of the
# time to " OPTIMAL", or the best Q when the time limit came first. DESIGN_TIME
# seconds per run (60 by default); DESIGN_SEEDS, DESIGN_JOBS and DESIGNS as the
# script says. About two minutes on 15 processors (2 min 1 s measured on a shared machine).
DESIGN_TIME ?= 60
.PHONY: designs plot
designs: build
	@bash .ci/install-deps designs
	@DESIGN_TIME=$(DESIGN_TIME) bash bench/designs.sh $(BUILD)/veldrim-runs

# Many searches side by side through veldrim-runs (bench/runs_scaling.sh): the
# total sweeps per second of K full-size searches against one, and the time to
# the first " OPTIMAL" with one search and with one per processor. A few minutes.
.PHONY: runs-scaling
runs-scaling: build
	@bash .ci/install-deps designs
	@bash bench/runs_scaling.sh $(BUILD)/veldrim-runs

# The library's searches on threads against searches in processes, the time to
# the first " OPTIMAL" in-process against veldrim-runs, and the library built by
# GCC against clang (bench/library_scaling.sh), side by side in one run; the
# figures are doc/performance.md's "The library". About three minutes.
LIBRARY_BENCH_BUILDS = build-library-bench/clang build-library-bench/gcc
.PHONY: library-bench
library-bench: build
	@bash .ci/install-deps base designs check
	cmake -S . -B build-library-bench/clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
	cmake --build build-library-bench/clang --target veldrim_library_bench
	cmake -S . -B build-library-bench/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
	cmake --build build-library-bench/gcc --target veldrim_library_bench
	@bash bench/library_scaling.sh build-library-bench/clang/libveldrim/veldrim_library_bench \
	  build-library-bench/gcc/libveldrim/veldrim_library_bench \
	  "$(if $(filter Linux,$(shell uname -s)),$(BUILD)/veldrim-runs)"

# The README's table of the time per sweep ("Choosing Niter") measured again on
# this machine, best of three (bench/niter_table.sh; NITER_RUNS=... for another
# count). About half a minute.
.PHONY: niter-table
niter-table: build
	@bash .ci/install-deps designs
	@bash bench/niter_table.sh $(BUILD)/veldrim

# A picture of a search: make plot RUN=file-with-a-run's-output [PNG=picture.png]
# draws Q and bestQ per sweep with the line of Q* (tools/plot_search.sh).
plot:
	@bash .ci/install-deps plot
	@bash tools/plot_search.sh "$(RUN)" $(PNG)
