# The front door. `make` builds into build/: programs in build/bin, libraries in build/lib.

JOBS ?= $(shell nproc)
# Folders of .model files for `make bench`: those of the README's table, where they are.
MODELS ?= $(wildcard ../shared/models/large ../shared/models/real)
# Spline models that benchmarks/make-spline-models writes: a sheet of 45 patches and two terrains.
SPLINE_MODELS := build/bench-models
# The README quotes medians.
BENCH_OPTIONS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
DEMO := build/demo

.PHONY: all test demo bench sanitize format check-format clean tools test-tools
.DEFAULT_GOAL := all

# $(call need,PROGRAM,PACKAGE)
need = command -v $(1) >/dev/null || { echo "$(1) is missing: sudo apt-get install $(2)" >&2; exit 1; }
# $(call need_header,HEADER,PACKAGE)
need_header = $(CXX) -x c++ -E -include $(1) /dev/null >/dev/null 2>&1 || \
	{ echo "$(1) is missing: sudo apt-get install $(2)" >&2; exit 1; }
# $(call build,PRESET,TARGET,OPTIONS)
build = cmake --preset $(1) --log-level=WARNING $(CMAKE_OPTIONS) $(3) >/dev/null && \
	cmake --build --preset $(1) -j $(JOBS) --target $(2)
sources = find platform connector host tests benchmarks examples -name '*.h' -o -name '*.cpp'

tools:
	@$(call need,$(CXX),g++)
	@$(call need,cmake,cmake)
	@$(call need,ninja,ninja-build)

test-tools: tools
	@$(call need_header,gmock/gmock.h,libgtest-dev libgmock-dev)

all: tools
	@$(call build,release,translate)

test: test-tools
	@$(call build,release,all,-DQELM_BUILD_TESTS=ON)
	@ctest --preset release -j $(JOBS)

demo: all
	@mkdir -p $(DEMO)
	build/bin/translate tests/models/damaged/gaps-drilled-block.model --heal Step --check --save $(DEMO)/block.qelm
	build/bin/translate $(DEMO)/block.qelm --check --out $(DEMO)/block.model

bench: test-tools
	@$(call need_header,benchmark/benchmark.h,libbenchmark-dev)
	@$(call build,release,qelm_bench,-DQELM_BUILD_TESTS=ON -DQELM_BUILD_BENCHMARKS=ON)
	@[ -n "$(strip $(MODELS))" ] || echo "make bench: no MODELS given, so the translations are of" \
		"tests/models/solids, not of the models of the README's table" >&2
	@$(call need,python3,python3)
	@benchmarks/make-spline-models $(SPLINE_MODELS)
	NQV_ENABLE_PARALLEL_BODY_CREATION=1 QELM_BENCH_MODELS="$(or $(strip $(MODELS)),tests/models/solids) $(SPLINE_MODELS)" \
		build/bin/qelm_bench $(BENCH_OPTIONS)

sanitize: test-tools
	@$(call build,asan,all)
	@ctest --preset asan -j $(JOBS)
	@$(call build,tsan,all)
	@ctest --preset tsan -j $(JOBS)

format:
	@$(call need,clang-format,clang-format)
	@$(sources) | xargs clang-format -i

check-format:
	@$(call need,clang-format,clang-format)
	@$(sources) | xargs -P $(JOBS) -n 40 clang-format --dry-run --Werror

clean:
	rm -rf build build-asan build-tsan
