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
    // Conditions are compared whole: clearing the remembered bits out of another condition
    // would make up a third one (often "Generic Error") that nobody meant.
    const bool conditionShown = m_condition != 0 && condition == m_condition;
    const bool kindShown = m_kind != 0 && kind == m_kind;
    if (rememberCondition)
        m_condition = condition;
    if (rememberKind)
        m_kind = kind;
    // A question is always asked: the 0 of a suppressed code would read as its "Yes".
    if (ResultIsQuestion(code))
        return ShowResult(code, GPresenter::MainWindow(), this);
    if (conditionShown)
        return 0;
    // A new condition is always told; when its presentation (the settings dialog offered
    // after the message, say) was made already, it comes as a plain warning.
    return ShowResult(static_cast<int>(kindShown ? condition : value), GPresenter::MainWindow(),
                      this);
}

void Utils::HandleAction(const Action &action)
{
    if (action.kind == ActionFormClosed) {
        m_condition = 0;
        m_kind = 0;
    }
}
