# The program's layers, from the top down, each a folder with a CMakeLists.txt of its own that
# lists its sources. Each layer includes only itself and the layers below it:
#   app/                   the program's wiring: everything below
#   dialogue/              dialogue/, console/, console/host/ interfaces
#   console/               console/, console/host/ interfaces
#   console/host/linux/    console/host/linux/, console/host/terminal/, console/host/ interfaces
#   console/host/terminal/ console/host/terminal/, console/host/ interfaces (no system calls)
#   console/host/          console/host/ interfaces (the files directly in that folder)
# Only console/host/linux/ calls the system: nowhere else is a POSIX or C header (<unistd.h>,
# <sys/...>) included, only the C++ standard library's headers.
#
# Read by the build (CMakeLists.txt: the layers' folders and the links between their targets)
# and by the include check (RenfoldCheckIncludes.cmake), so that the layers are named here only.

set(RENFOLD_LAYERS app dialogue console console/host/linux console/host/terminal console/host)

# For each layer, the folders whose headers it may include. A folder stands for its own files
# only, not for its subfolders.
set(RENFOLD_ALLOWED_app app dialogue console console/host console/host/terminal
  console/host/linux)
set(RENFOLD_ALLOWED_dialogue dialogue console console/host)
set(RENFOLD_ALLOWED_console console console/host)
set(RENFOLD_ALLOWED_console/host/linux console/host/linux console/host/terminal console/host)
set(RENFOLD_ALLOWED_console/host/terminal console/host/terminal console/host)
set(RENFOLD_ALLOWED_console/host console/host)
set(RENFOLD_MAY_CALL_THE_SYSTEM console/host/linux)

# The library each layer below the program is built as (the program's layer is the programs).
set(RENFOLD_TARGET_dialogue renfold_dialogue)
set(RENFOLD_TARGET_console renfold_console_layer)
set(RENFOLD_TARGET_console/host/linux renfold_host_linux)
set(RENFOLD_TARGET_console/host/terminal renfold_host_terminal)
set(RENFOLD_TARGET_console/host renfold_host)
