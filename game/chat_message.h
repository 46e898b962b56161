#pragma once

// Types, logs and sends one chat line.
void composeMessage();
