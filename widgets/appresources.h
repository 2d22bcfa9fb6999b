#pragma once
// The compiled-in resources (icon, logo) live in a static library, whose
// registration the linker would otherwise drop: every user calls this first.
void InitAppResources();
