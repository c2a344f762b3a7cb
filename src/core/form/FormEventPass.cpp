/*
 * Runs the toolkit's pass, with input only outside a blocking wait.
 */
#include "FormEventPass.h"

#include "WindowHandOff.h"

void FormEventPass::ProcessMessages()
{
    pass_(!handOff_.InBlockingWait());
}
