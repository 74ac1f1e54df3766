# Entry points: `make run` starts the client, `make test` runs every test.
BUILD ?= $(CURDIR)/build
export BUILD

.PHONY: setup test run bench native wine clean
setup:
	scripts/setup.sh

test:
	scripts/test.sh

bench:
	scripts/bench.sh

run:
	scripts/run.sh

clean:
	rm -rf $(BUILD)
