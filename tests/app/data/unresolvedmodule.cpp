// A web browser module that cannot be loaded: it needs a function nothing in the process
// defines, so loading it with every symbol resolved at once fails.
extern "C" void QuilloraNoSuchFunction();

extern "C" __attribute__((visibility("default"))) void QuilloraInstallWebBrowser()
{
    QuilloraNoSuchFunction();
}
