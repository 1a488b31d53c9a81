#pragma once

// Memory freed after a syslog burst or a closed window goes back to the system instead of
// staying with the allocator: the program stays resident all day. Call first thing in main().
void ReturnFreedMemoryPromptly();
