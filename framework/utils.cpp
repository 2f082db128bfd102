#include "utils.h"

#include "gpresenter.h"
#include "results.h"

Utils *Utils::Instance()
{
    // Lives to the end of the process.
    static Utils *utils = new Utils;
    return utils;
}

int Utils::ShowResultOnce(int code, bool rememberCondition, bool rememberKind)
{
    const unsigned value = static_cast<unsigned>(code);
    const unsigned condition = value & ResultConditionMask;
    const unsigned kind = value & ResultKindMask;
    // Whole codes only: clearing the remembered bits out of a different code would
    // make up a third code with a message nobody meant.
    // A question is always asked: the 0 of a suppressed code would read as its "Yes".
    const bool shownBefore
        = !ResultIsQuestion(code)
          && ((m_condition != 0 && condition == m_condition) || (m_kind != 0 && kind == m_kind));
    if (rememberCondition)
        m_condition = condition;
    if (rememberKind)
        m_kind = kind;
    if (shownBefore)
        return 0;
    return ShowResult(code, GPresenter::MainWindow(), this);
}

void Utils::HandleAction(const Action &action)
{
    if (action.kind == ActionFormClosed) {
        m_condition = 0;
        m_kind = 0;
    }
}
