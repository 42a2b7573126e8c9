#!/usr/bin/env bash
# The controller's rooms: each feature folder of app/ writes only its own state; another
# feature reaches that state through a named operation of the owner.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/check_rooms
