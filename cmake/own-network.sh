#!/bin/sh
# Runs one test that binds the tool's fixed UDP port 9999 in a network
# namespace of its own, with only loopback up: whatever else holds the port on
# this machine (the tool itself, another run's tests) can neither fail the
# test nor be disturbed by it. Making a namespace needs root, as CI has;
# without it the test runs in this machine's network as it did before, it is
# said so on stderr, and ctest's lock on port9999 still keeps such tests
# apart from each other.
if unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
case " $* " in
*" --gtest_list_tests "*) ;;  # ctest listing a suite's tests: nothing is bound
*) echo "own-network: no network namespace (it needs root); $1 runs in this machine's network" >&2 ;;
esac
exec "$@"
