@echo off
echo Vorlune Demo 1.0 - hello!
if not "%~1"=="" type "%~1"
pause
