/*
 * Runs one application event pass; user input held back during a blocking wait stays queued for
 * later.
 */
#include "FormEventPass.h"

#include "../toolkit/TApplication.h"
#include "../toolkit/UiSynchronizer.h"

void FormEventPass::ProcessMessages()
{
    TApplication::ProcessMessages(synchronizer_.InBlockingWait() ? QEventLoop::ExcludeUserInputEvents
                                                                 : QEventLoop::AllEvents);
}
