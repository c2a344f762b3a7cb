/*
 * Chooses the argument of each event pass afresh from whether the synchronizer is in a blocking
 * wait.
 */
#include "FormEventPass.h"

#include "TApplication.h"
#include "UiSynchronizer.h"

void FormEventPass::ProcessMessages()
{
    TApplication::ProcessMessages(synchronizer_.InBlockingWait() ? QEventLoop::ExcludeUserInputEvents
                                                                 : QEventLoop::AllEvents);
}
