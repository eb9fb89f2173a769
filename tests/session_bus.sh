#!/bin/bash
# Runs a command on a session bus of its own, as dbus-run-session does, but with the bus's socket
# in a folder of its own under TMPDIR, removed afterwards: Debian's session bus puts it in /tmp,
# where a bus that was killed leaves it behind.
# Usage: tests/session_bus.sh command [arguments...]
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cat >"$folder/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$folder</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-run-session --config-file="$folder/session.conf" -- "$@"
