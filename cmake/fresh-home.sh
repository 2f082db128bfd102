#!/bin/sh
# Runs a test with a home and configuration folder of its own, emptied first, so that no
# test reads or leaves behind the settings of the user running it, nor another test's.
# Usage: fresh-home.sh <folder> <command> [arguments...]
set -e
home=$1
shift
rm -rf "$home"
mkdir -p "$home/config"
chmod 700 "$home"
HOME=$home
XDG_CONFIG_HOME=$home/config
export HOME XDG_CONFIG_HOME
# The data and cache folders follow the new home.
unset XDG_DATA_HOME XDG_CACHE_HOME
exec "$@"
