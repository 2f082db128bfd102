<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Fixture: equal source texts told apart by their comments. -->
<TS version="2.1" language="de_DE">
<context>
    <name>Quillora</name>
    <message>
        <source>Processing...</source>
        <comment>Text on the recognize button while ocr is in process</comment>
        <translation>Erkenne...</translation>
    </message>
    <message>
        <source>Processing...</source>
        <comment>Text on the translate button while translating is in process</comment>
        <translation>Übersetze...</translation>
    </message>
    <message>
        <source>Loading Module: </source>
        <comment>Splash screen message prefix for loading a module</comment>
        <translation>Lade Modul: </translation>
    </message>
    <message>
        <source>Generic Error</source>
        <comment>Error text for a failure without a text of its own</comment>
        <translation>Allgemeiner Fehler</translation>
    </message>
</context>
<context>
    <name>Elsewhere</name>
    <message>
        <source>Done!</source>
        <comment>Generic label message from when an action has completed</comment>
        <translation>Anderswo fertig!</translation>
    </message>
</context>
</TS>
