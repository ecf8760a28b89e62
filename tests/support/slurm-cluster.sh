#!/usr/bin/env bash
# A one-node Slurm cluster on this machine for the tests, from Debian's slurm-wlm and munge:
# a munge key, munged on a socket of its own, a slurm.conf for this host with its cores,
# slurmctld and slurmd; every file (state, spool, logs, sockets) in DIR.
#
# Usage: slurm-cluster.sh start DIR   prints the SLURM_CONF to use once the node is idle; on a
#                                     failure, why, with the end of the daemons' logs (exit 1),
#                                     or which program is missing (exit 2)
#        slurm-cluster.sh stop DIR    stops what start started
set -uo pipefail
action=${1:-}
dir=${2:-}
[ -n "$action" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR"; exit 1; }
PATH=$PATH:/usr/sbin:/sbin

stop_daemon() {
    local pidfile=$1 pid
    [ -s "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

if [ "$action" = stop ]; then
    # Jobs still running end with their node.
    SLURM_CONF=$dir/slurm.conf scancel --quiet --full --user="$(id -un)" 2>/dev/null || true
    stop_daemon "$dir/slurmd.pid"
    stop_daemon "$dir/slurmctld.pid"
    stop_daemon "$dir/munged.pid"
    exit 0
fi

for tool in munged mungekey slurmctld slurmd sbatch squeue sinfo scontrol; do
    command -v "$tool" >/dev/null || {
        echo "cannot start a cluster: $tool is not installed (scripts/install-deps.sh installs"\
             "slurm-wlm and munge)"
        exit 2
    }
done

dir=$(realpath -m "$dir")
mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
chmod 700 "$dir/munge"
fail() {
    echo "cannot start a cluster: $1"
    for log in munged slurmctld slurmd; do
        [ -s "$dir/$log.log" ] && { echo "--- end of $log.log"; tail -n 15 "$dir/$log.log"; }
    done
    "$0" stop "$dir" >/dev/null 2>&1
    exit 1
}

mungekey --create --keyfile="$dir/munge/munge.key" >/dev/null 2>&1 ||
    fail "mungekey cannot make a key"
chmod 600 "$dir/munge/munge.key"
munged --force --socket="$dir/munge/socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" --seed-file="$dir/munge/seed" \
    >/dev/null 2>&1 || fail "munged does not start"

# Ports of this cluster alone, so two test runs on one machine do not meet.
port=$((20000 + RANDOM % 20000))
user=$(id -un)
node=velmora-test-node
cpus=$(nproc)
cat >"$dir/slurm.conf" <<CONF
ClusterName=velmoratest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$dir/munge/socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=$(hostname) CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$dir/slurm.conf
slurmctld -i >/dev/null 2>&1 || fail "slurmctld does not start"
slurmd -N "$node" >/dev/null 2>&1 || fail "slurmd does not start"
for _ in $(seq 150); do
    state=$(sinfo --noheader --nodes="$node" --format=%T 2>/dev/null)
    [ "$state" = idle ] && { echo "$SLURM_CONF"; exit 0; }
    sleep 0.2
done
fail "the node is not idle after 30 s (state: ${state:-unknown})"
