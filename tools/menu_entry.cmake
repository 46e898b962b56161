# Writes the menu entry for the tests as an installation would: INPUT (the
# entry with its translations merged) to OUTPUT, with SALVO_PROGRAM, the
# program's full path, in every Exec line.
#
#   cmake -DSALVO_PROGRAM=/usr/games/salvo -DINPUT=... -DOUTPUT=... -P tools/menu_entry.cmake
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
