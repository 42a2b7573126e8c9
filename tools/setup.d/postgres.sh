#!/usr/bin/env bash
# Makes the unprivileged system user "jrsvc" that runs PostgreSQL, Icecast and nginx for the tests
# and deploy/local-cluster when they are started as root (PostgreSQL and Icecast refuse root).
# Idempotent; does nothing for a non-root user, whose own account runs the services.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exit 0
if ! id jrsvc >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin jrsvc
  echo "tools/setup.d/postgres.sh: made the service user jrsvc"
fi
