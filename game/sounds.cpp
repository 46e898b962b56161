/*
 * Sounds a high tone, then a lower one, blocking for 450 ms.
 */
#include "game/sounds.h"

#include "screen/console.h"

void playRefusalBuzz() {
    sound(1500);
    delay(150);
    sound(500);
    delay(300);
    nosound();
}
