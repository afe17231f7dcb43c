/* Preloaded into sanitizer test runs only: unloading a library becomes a no-op, so its memory and
   symbols stay known until the process ends. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
