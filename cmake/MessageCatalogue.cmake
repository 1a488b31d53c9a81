# Lists every message of Messages.h, so the catalogue of all messages cannot drift from it.
# Included with IN (Messages.h) and OUT (the list to write) set.
file(READ "${IN}" text)
string(REGEX MATCHALL "inline constexpr MessageText [A-Za-z0-9_]+" declarations "${text}")
set(content "")
foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "inline constexpr MessageText " "" name "${declaration}")
    string(APPEND content "&Msgs::${name},\n")
endforeach()
file(CONFIGURE OUTPUT "${OUT}" CONTENT "${content}" @ONLY)
