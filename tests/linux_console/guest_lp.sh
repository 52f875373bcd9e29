#!/bin/sh
# The print spooler of the emulated PC: keeps what it is given in a file for the agent.
cat >>/run/printed
