#!/usr/bin/env bash
# The controller's table of contents (app/core/grentu.h) names files that exist and that define
# the members listed under them.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/check_toc
