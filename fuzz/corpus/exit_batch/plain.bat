@ECHO OFF
REM Verkado
