'''Stand-in file manager for the test session.

Answers the org.freedesktop.FileManager1 methods without showing anything; tests
read what was asked for through org.freedesktop.DBus.Mock.GetCalls.
'''

BUS_NAME = 'org.freedesktop.FileManager1'
MAIN_OBJ = '/org/freedesktop/FileManager1'
MAIN_IFACE = 'org.freedesktop.FileManager1'
SYSTEM_BUS = False


def load(mock, parameters):
    # (URIs, startup id), as the file managers that own this name take them.
    mock.AddMethods(MAIN_IFACE, [
        ('ShowItems', 'ass', '', ''),
        ('ShowFolders', 'ass', '', ''),
        ('ShowItemProperties', 'ass', '', ''),
    ])
