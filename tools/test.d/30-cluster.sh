#!/usr/bin/env bash
# The cluster of deploy/ end to end: PostgreSQL with its replica, Icecast and its source, two
# joke-servers and nginx started by deploy/local-cluster on loopback ports, then the protocol
# through nginx, cross-server listing, the radio, and a joke-server killed under load; then the
# faults on the same cluster (one start): the radio's fallback, every service killed in turn
# under load, and the primary's failover to its replica.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
cmake --build --preset default -j "${JR_JOBS:-2}" --target server_cluster_test joke-server jr-radio-source >/dev/null
build/default/tests/server/server_cluster_test
